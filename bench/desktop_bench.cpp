// How long the wait pointer stays up when the desktop program loads, fills
// or sums the largest image (2 GiB), driven through its real dialogs on the
// offscreen platform, beside the same work called directly in the same run.
//
// Each dialog benchmark's time is the busy span: from the moment the pointer
// goes up to the moment it comes back, per click. Its counters add the rest
// of the click: before_ms (the click until the pointer goes up), after_ms
// (the pointer back until the click returns, message boxes answered at
// once), click_ms (the whole click) and settle_ms (the events the click left
// behind, repaints mostly, processed after it returned). /views:1 runs with
// the Memory Map and the Hex View open, which refresh after every change of
// the image. The scattered HEX file's million ranges show what the Memory
// Map costs; the busy state and a settings write alone show where the time
// of a click beyond its work goes.
//
// QUILLON_BENCH_LARGE_HEX=path adds the load of that HEX file (the largest
// image's, 00000000-7FFFFFFE, about 6 GB) to the 2 GiB binary file written
// here. Each dialog's image lives in the one main window of the run, so
// that no two images of 2 GiB exist at once.

#include "BenchImage.h"
#include "BenchMessages.h"
#include "BenchScratch.h"
#include "BusySpan.h"
#include "image/SharedState.h"
#include "load/ObjectFileLoader.h"
#include "sums/FillGaps.h"
#include "sums/SumValues.h"
#include "ui/dialogs/FrmBufAddr.h"
#include "ui/dialogs/FrmLoad.h"
#include "ui/dialogs/FrmStore.h"
#include "ui/dialogs/FrmSum.h"
#include "ui/main/FrmSumTool.h"
#include "ui/views/MapBar.h"
#include "ui/widgets/BusyGuard.h"
#include "ui/widgets/QtSettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace quillon::bench {
namespace {

constexpr std::int64_t kFirst = 0;
constexpr std::int64_t kLast = kMaxImageSize - 1;
const QString kFirstText = QStringLiteral("00000000");
const QString kLastText = QStringLiteral("7FFFFFFE");
constexpr int kFillData = 0x5A;

// Bytes the system can still hand out without swapping or reclaiming what
// others need; 0 when unknown.
std::int64_t MemAvailable() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::int64_t kib = 0;
    std::string unit;
    while (meminfo >> key >> kib >> unit) {
        if (key == "MemAvailable:") {
            return kib * 1024;
        }
    }
    return 0;
}

class RecordingSink : public MessageSink {
  public:
    void Show(const Message& message) override { texts.push_back(DescribeMessage(message)); }
    std::vector<std::string> texts;
};

// The main window over one image for the whole run, as the user has it:
// shown, with a dump on screen. Every benchmark works on this one image, so
// that no two images of 2 GiB ever exist at once.
class Desktop {
  public:
    Desktop() : messages_(span_), window_(state_, settings_, messages_) {
        window_.show();
        if (!QTest::qWaitForWindowExposed(&window_)) {
            failure_ = "the main window was never shown";
        }
        click(window_.findChild<QPushButton*>(QStringLiteral("cmdedit")));
    }

    SharedState& state() { return state_; }
    ui::AppContext& context() { return window_.context(); }
    ui::FrmSumTool& window() { return window_; }
    BusySpan& span() { return span_; }
    BenchMessages& messages() { return messages_; }

    // Sets the range 00000000-7FFFFFFE through Set Buffer Address once;
    // false, with why, when the image cannot be had.
    bool largestImage(std::string& why) {
        if (state_.Buffer.Size == kMaxImageSize) {
            return true;
        }
        if (!failure_.empty()) {
            why = failure_;
            return false;
        }
        // Creating the image touches every page: with too little memory the
        // system would end the run instead of refusing the allocation.
        const std::int64_t available = MemAvailable();
        if (available != 0 && available < kMaxImageSize + (std::int64_t{512} << 20)) {
            why = failure_ = "cannot create the 2 GiB image: " + std::to_string(available >> 20) +
                             " MiB of memory available";
            return false;
        }
        ui::FrmBufAddr dialog(context(), &window_);
        dialog.show();
        auto* first = dialog.findChild<QLineEdit*>(QStringLiteral("Text1"));
        auto* last = dialog.findChild<QLineEdit*>(QStringLiteral("Text2"));
        if (!QTest::qWaitForWindowExposed(&dialog) || first == nullptr || last == nullptr) {
            why = failure_ = "the Buffer Address dialog cannot be driven";
            return false;
        }
        messages_.texts.clear();
        retype(first, kFirstText);
        retype(last, kLastText);
        QTest::keyClick(last, Qt::Key_Return);
        if (state_.Buffer.Size != kMaxImageSize) {
            why = failure_ = "cannot create the 2 GiB image: " +
                             messages_.texts.join(QStringLiteral(" / ")).toStdString();
            return false;
        }
        return true;
    }

    // Opens or closes the Memory Map and the Hex View through the View menu.
    bool showViews(bool shown) {
        for (const char* name : {"frmmap", "frmhexview"}) {
            if (auto* view = window_.findChild<QWidget*>(QLatin1String(name))) {
                view->close();
            }
        }
        if (!shown) {
            return true;
        }
        for (const char* action : {"mnumap", "mnuhexview"}) {
            window_.findChild<QAction*>(QLatin1String(action))->trigger();
        }
        for (const char* name : {"frmmap", "frmhexview"}) {
            auto* view = window_.findChild<QWidget*>(QLatin1String(name));
            if (view == nullptr || !QTest::qWaitForWindowExposed(view)) {
                return false;
            }
        }
        return true;
    }

    static void retype(QLineEdit* field, const QString& keys) {
        field->clear();
        QTest::keyClicks(field, keys);
    }
    static void click(QPushButton* button) {
        if (button != nullptr) {
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }

  private:
    BusySpan span_;
    SharedState state_;
    ui::QtSettingsStore settings_;
    BenchMessages messages_;
    ui::FrmSumTool window_;
    std::string failure_;
};

Desktop* desktop = nullptr;

// The busy span and the rest of the clicks of one benchmark.
class ClickTimes {
  public:
    // Clicks button and times the busy span; false, with why, when the
    // pointer never went up or never came down.
    bool click(QPushButton* button, std::string& why) {
        BusySpan& span = desktop->span();
        desktop->messages().texts.clear();
        QApplication::processEvents();
        span.arm();
        const Clock::time_point start = Clock::now();
        QTest::mouseClick(button, Qt::LeftButton);
        const Clock::time_point end = Clock::now();
        span.sample();
        // What the click left for the event loop: the repaints of every
        // window it changed, with the pointer normal.
        QApplication::processEvents();
        settle_ += Seconds(end, Clock::now());
        if (!span.complete()) {
            why = "the pointer was never busy";
            return false;
        }
        busy = Seconds(span.up(), span.down());
        before_ += Seconds(start, span.up());
        after_ += Seconds(span.down(), end);
        click_ += Seconds(start, end);
        ups_ += span.ups();
        return true;
    }

    void report(benchmark::State& state, std::int64_t bytes) const {
        const auto avg = [](double s) {
            return benchmark::Counter(1e3 * s, benchmark::Counter::kAvgIterations);
        };
        state.counters["before_ms"] = avg(before_);
        state.counters["after_ms"] = avg(after_);
        state.counters["click_ms"] = avg(click_);
        state.counters["settle_ms"] = avg(settle_);
        if (ups_ != static_cast<int>(state.iterations())) {
            state.counters["pointer_ups"] =
                benchmark::Counter(ups_, benchmark::Counter::kAvgIterations);
        }
        state.SetBytesProcessed(state.iterations() * bytes);
    }

    double busy = 0; // the last click's span

  private:
    double before_ = 0;
    double after_ = 0;
    double click_ = 0;
    double settle_ = 0;
    int ups_ = 0;
};

template <typename T> T* Child(QWidget& parent, const char* name) {
    return parent.findChild<T*>(QLatin1String(name));
}

// Opens dialog over the main window, shown and exposed as the user sees it.
bool Opened(QWidget& dialog) {
    dialog.show();
    return QTest::qWaitForWindowExposed(&dialog);
}

bool Prepare(benchmark::State& state, bool views) {
    std::string why;
    if (!desktop->largestImage(why)) {
        state.SkipWithError(why.c_str());
        return false;
    }
    if (!desktop->showViews(views)) {
        state.SkipWithError("the View windows did not open");
        return false;
    }
    return true;
}

// --- the files ----------------------------------------------------------

// A 2 GiB binary file of pseudo-random bytes, one per address of the
// largest image, written once for the run into the scratch directory.
const std::string& LargeBinFile(std::string& why) {
    static const std::string* path = [] {
        auto* out = new std::string(ScratchDir() + "/large.bin");
        std::error_code ec;
        const auto space = std::filesystem::space(ScratchDir(), ec);
        if (ec || space.available < static_cast<std::uintmax_t>(kMaxImageSize) + (1U << 30)) {
            out->clear();
            return out;
        }
        const int fd = ::open(out->c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        BufferArea chunk;
        if (fd < 0 || !CreateImage(chunk, 0, (std::int64_t{64} << 20) - 1)) {
            out->clear();
            return out;
        }
        bool ok = true;
        for (std::int64_t done = 0; ok && done < kMaxImageSize; done += chunk.Size) {
            FillRandom(chunk, static_cast<std::uint64_t>(done) + 1);
            const auto n = static_cast<std::size_t>(std::min(chunk.Size, kMaxImageSize - done));
            ok = ::write(fd, chunk.Bytes.data(), n) == static_cast<ssize_t>(n);
        }
        ok = ::close(fd) == 0 && ok;
        if (!ok) {
            std::filesystem::remove(*out, ec);
            out->clear();
        }
        return out;
    }();
    if (path->empty()) {
        why = "cannot write the 2 GiB binary file into " + ScratchDir();
    }
    return *path;
}

// Scattered data: one record of 16 bytes every 2 KiB over the largest image,
// 1048576 written ranges (a 46 MB file) that the Memory Map lists and draws.
constexpr std::int64_t kScatterStep = 0x800;
constexpr int kScatterBytes = 16;

void HexRecord(std::string& out, int type, std::uint16_t offset, const std::uint8_t* data, int n) {
    static const char digits[] = "0123456789ABCDEF";
    unsigned sum = 0;
    const auto put = [&](unsigned byte) {
        out += digits[byte >> 4];
        out += digits[byte & 0xF];
        sum += byte;
    };
    out += ':';
    put(static_cast<unsigned>(n));
    put(offset >> 8U);
    put(offset & 0xFFU);
    put(static_cast<unsigned>(type));
    for (int i = 0; i < n; ++i) {
        put(data[i]);
    }
    put((0x100 - (sum & 0xFF)) & 0xFF);
    out += "\r\n";
}

const std::string& ScatteredHexFile(std::string& why) {
    static const std::string* path = [] {
        auto* out = new std::string(ScratchDir() + "/scattered.hex");
        std::string text;
        std::uint8_t data[kScatterBytes];
        for (std::int64_t a = 0; a < kMaxImageSize; a += kScatterStep) {
            if (a % 0x10000 == 0) {
                const std::uint8_t base[2] = {static_cast<std::uint8_t>(a >> 24),
                                              static_cast<std::uint8_t>(a >> 16)};
                HexRecord(text, 4, 0, base, 2);
            }
            for (int i = 0; i < kScatterBytes; ++i) {
                data[i] = static_cast<std::uint8_t>((a >> 15) + i);
            }
            HexRecord(text, 0, static_cast<std::uint16_t>(a & 0xFFFF), data, kScatterBytes);
        }
        HexRecord(text, 1, 0, nullptr, 0);
        std::ofstream file(*out, std::ios::binary);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        file.close();
        if (!file) {
            out->clear();
        }
        return out;
    }();
    if (path->empty()) {
        why = "cannot write the scattered HEX file into " + ScratchDir();
    }
    return *path;
}

const char* const kLargeHexVariable = "QUILLON_BENCH_LARGE_HEX";

std::string LargeHexFile() {
    const char* path = std::getenv(kLargeHexVariable);
    return path != nullptr ? path : "";
}

// --- File Load ------------------------------------------------------------

using PathOf = std::string (*)(std::string& why);

std::string BinPath(std::string& why) {
    return LargeBinFile(why);
}
std::string ScatteredHexPath(std::string& why) {
    return ScatteredHexFile(why);
}
std::string HexPath(std::string& why) {
    std::string path = LargeHexFile();
    if (FileSize(path) == 0) {
        why = std::string(kLargeHexVariable) + " names no readable file: " + path;
        path.clear();
    }
    return path;
}

// Reads path through once, untimed, so that every load is one from the page
// cache (as right after the file was written or read), not from the disk;
// false when it cannot be read.
bool Warm(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        return false;
    }
    std::vector<char> chunk(std::size_t{16} << 20);
    ssize_t n = 0;
    while ((n = ::read(fd, chunk.data(), chunk.size())) > 0) {
    }
    ::close(fd);
    return n == 0;
}

// The file to load, with the image and the views ready; empty once the
// benchmark is skipped.
std::string PreparedFile(benchmark::State& bs, PathOf pathOf, bool views) {
    std::string why;
    std::string path = pathOf(why);
    if (path.empty() || !Warm(path)) {
        bs.SkipWithError(path.empty() ? why.c_str() : ("cannot read " + path).c_str());
        return {};
    }
    if (!Prepare(bs, views)) {
        path.clear();
    }
    return path;
}

// LoadObjectFile alone, into the blank image, as the dialog calls it.
void LoadCore(benchmark::State& bs, PathOf pathOf) {
    const std::string path = PreparedFile(bs, pathOf, false);
    if (path.empty()) {
        return;
    }
    SharedState& s = desktop->state();
    const std::string name = std::filesystem::path(path).filename().string();
    RecordingSink sink;
    for (auto _ : bs) {
        s.ClearImage();
        s.ErrorFlag = kErrorNone;
        s.LoadOffset = 0;
        s.LoadFilePath = path;
        const Clock::time_point start = Clock::now();
        LoadObjectFile(s, sink, kFirst, kLast, name);
        bs.SetIterationTime(Seconds(start, Clock::now()));
        if (s.Failed() || !sink.texts.empty()) {
            const std::string text = sink.texts.empty() ? "no message" : sink.texts.front();
            bs.SkipWithError(("the load failed: " + text).c_str());
            break;
        }
    }
    s.ErrorFlag = kErrorNone;
    bs.SetBytesProcessed(bs.iterations() * FileSize(path));
}

// File Load: the file picked, the window typed, "Load" clicked.
void LoadDialog(benchmark::State& bs, PathOf pathOf) {
    const std::string path = PreparedFile(bs, pathOf, bs.range(0) != 0);
    if (path.empty()) {
        return;
    }
    SharedState& s = desktop->state();
    ClickTimes times;
    std::string why;
    for (auto _ : bs) {
        // A load into a blank image, as after Buffer Clear; not timed.
        s.ClearImage();
        ui::FrmLoad dialog(desktop->context(), &desktop->window());
        auto* firstField = Child<QLineEdit>(dialog, "Text4");
        auto* lastField = Child<QLineEdit>(dialog, "Text3");
        auto* load = Child<QPushButton>(dialog, "Command1");
        if (!Opened(dialog) || firstField == nullptr || lastField == nullptr || load == nullptr ||
            !dialog.pickPath(QString::fromStdString(path))) {
            bs.SkipWithError("the File Load dialog cannot be driven");
            break;
        }
        Desktop::retype(firstField, kFirstText);
        Desktop::retype(lastField, kLastText);
        if (!times.click(load, why)) {
            bs.SkipWithError(why.c_str());
            break;
        }
        bs.SetIterationTime(times.busy);
        const QStringList& texts = desktop->messages().texts;
        if (texts != QStringList{QStringLiteral("Load Complete!")} || dialog.isVisible()) {
            bs.SkipWithError(
                ("the load did not complete: " + texts.join(" / ").toStdString()).c_str());
            break;
        }
    }
    times.report(bs, FileSize(path));
}

void BM_LoadBinCore(benchmark::State& bs) {
    LoadCore(bs, BinPath);
}
void BM_LoadBinDialog(benchmark::State& bs) {
    LoadDialog(bs, BinPath);
}
void BM_LoadScatteredHexCore(benchmark::State& bs) {
    LoadCore(bs, ScatteredHexPath);
}
void BM_LoadScatteredHexDialog(benchmark::State& bs) {
    LoadDialog(bs, ScatteredHexPath);
}
void BM_LoadHexCore(benchmark::State& bs) {
    LoadCore(bs, HexPath);
}
void BM_LoadHexDialog(benchmark::State& bs) {
    LoadDialog(bs, HexPath);
}

// --- Block Store ------------------------------------------------------------

void BM_StoreCore(benchmark::State& bs) {
    if (!Prepare(bs, false)) {
        return;
    }
    SharedState& s = desktop->state();
    for (auto _ : bs) {
        const Clock::time_point start = Clock::now();
        StoreBlock(s, kFirst, kLast, kFillData);
        benchmark::ClobberMemory();
        bs.SetIterationTime(Seconds(start, Clock::now()));
    }
    bs.SetBytesProcessed(bs.iterations() * s.Buffer.Size);
}

void BM_StoreDialog(benchmark::State& bs) {
    if (!Prepare(bs, bs.range(0) != 0)) {
        return;
    }
    ClickTimes times;
    std::string why;
    for (auto _ : bs) {
        ui::FrmStore dialog(desktop->context(), &desktop->window());
        auto* firstField = Child<QLineEdit>(dialog, "Text1");
        auto* lastField = Child<QLineEdit>(dialog, "Text2");
        auto* dataField = Child<QLineEdit>(dialog, "Text3");
        auto* store = Child<QPushButton>(dialog, "Command2");
        if (!Opened(dialog) || firstField == nullptr || lastField == nullptr ||
            dataField == nullptr || store == nullptr) {
            bs.SkipWithError("the Block Store dialog cannot be driven");
            break;
        }
        Desktop::retype(firstField, kFirstText);
        Desktop::retype(lastField, kLastText);
        Desktop::retype(dataField, QStringLiteral("5A"));
        if (!times.click(store, why)) {
            bs.SkipWithError(why.c_str());
            break;
        }
        bs.SetIterationTime(times.busy);
        const QStringList& texts = desktop->messages().texts;
        if (texts != QStringList{QStringLiteral("Block Store Complete!")} || dialog.isVisible()) {
            bs.SkipWithError(
                ("the store did not complete: " + texts.join(" / ").toStdString()).c_str());
            break;
        }
    }
    times.report(bs, desktop->state().Buffer.Size);
}

// --- where the rest of a click goes ------------------------------------------

// A busy state alone over an open File Load dialog: the pointer up, the two
// buttons off and every window repainted, then all undone. This is what
// every dialog's busy span has beyond its work. The image holds one range
// (a whole fill) or, with scattered:1, the scattered file's ranges, which
// the Memory Map draws in each repaint.
void BM_BusyStateAlone(benchmark::State& bs) {
    std::string why;
    const std::string scattered = bs.range(1) != 0 ? ScatteredHexFile(why) : "";
    if (bs.range(1) != 0 && scattered.empty()) {
        bs.SkipWithError(why.c_str());
        return;
    }
    if (!Prepare(bs, bs.range(0) != 0)) {
        return;
    }
    SharedState& s = desktop->state();
    if (scattered.empty()) {
        StoreBlock(s, kFirst, kLast, kFillData);
    } else {
        s.ClearImage();
        s.LoadFilePath = scattered;
        s.LoadOffset = 0;
        RecordingSink sink;
        LoadObjectFile(s, sink, kFirst, kLast, "scattered.hex");
        if (s.Failed()) {
            s.ErrorFlag = kErrorNone;
            bs.SkipWithError("the scattered file did not load");
            return;
        }
    }
    desktop->window().resetDump();
    ui::FrmLoad dialog(desktop->context(), &desktop->window());
    auto* load = Child<QPushButton>(dialog, "Command1");
    auto* cancel = Child<QPushButton>(dialog, "Command2");
    if (!Opened(dialog) || load == nullptr || cancel == nullptr) {
        bs.SkipWithError("the File Load dialog cannot be driven");
        return;
    }
    for (auto _ : bs) {
        const Clock::time_point start = Clock::now();
        { ui::BusyGuard busy{load, cancel}; }
        bs.SetIterationTime(Seconds(start, Clock::now()));
        QApplication::processEvents();
    }
}

// The Memory Map's bar over the scattered file's million ranges, zoomed
// (zoom:0 the whole image, 1 a sixteenth, 2 1/4096, 3 one byte a pixel) and
// panned a few pixels before each repaint, as a drag does. The limit is
// 20 ms a repaint (limit_ms).
void BM_MapZoomRepaint(benchmark::State& bs) {
    std::string why;
    const std::string& scattered = ScatteredHexFile(why);
    if (scattered.empty()) {
        bs.SkipWithError(why.c_str());
        return;
    }
    if (!Prepare(bs, true)) {
        return;
    }
    SharedState& s = desktop->state();
    if (s.Written.Ranges().size() < (std::size_t{1} << 20)) {
        s.ClearImage();
        s.LoadFilePath = scattered;
        s.LoadOffset = 0;
        RecordingSink sink;
        LoadObjectFile(s, sink, kFirst, kLast, "scattered.hex");
        if (s.Failed()) {
            s.ErrorFlag = kErrorNone;
            bs.SkipWithError("the scattered file did not load");
            return;
        }
        desktop->window().resetDump();
    }
    auto* bar = desktop->window().findChild<ui::MapBar*>(QStringLiteral("picmap"));
    if (bar == nullptr) {
        bs.SkipWithError("no Memory Map bar");
        return;
    }
    bar->showWholeImage();
    const double factors[] = {1.0, 1.0 / 16, 1.0 / 4096, 0.0};
    bar->zoomAt(bar->width() / 2, factors[bs.range(0)]);
    int step = 0;
    for (auto _ : bs) {
        const Clock::time_point start = Clock::now();
        bar->panBy((step++ % 2) == 0 ? 7 : -7);
        bar->repaint();
        bs.SetIterationTime(Seconds(start, Clock::now()));
    }
    bs.counters["bytes_a_pixel"] =
        static_cast<double>(bar->scale().viewSize) / static_cast<double>(bar->scale().width);
    bs.counters["limit_ms"] = 20;
}

// A key typed into the Hex View's Edit Bytes over the largest image, written
// whole, with the Memory Map open: the edit, its step in the undo history, and
// the repaints it leaves behind, per key. The limit is 20 ms a key (limit_ms).
void BM_TypingLargestImage(benchmark::State& bs) {
    if (!Prepare(bs, true)) {
        return;
    }
    SharedState& s = desktop->state();
    if (s.Written.BytesWritten() != s.Buffer.Size) {
        s.ClearImage();
        const SourceId file = s.Written.AddSource(SourceKind::File, "whole.bin");
        s.Written.AddRun(s.Buffer.First, s.Buffer.Last, file, 0, 0);
        desktop->window().resetDump();
    }
    auto* hex = desktop->window().findChild<QWidget*>(QStringLiteral("frmhexview"));
    auto* area = hex == nullptr ? nullptr : hex->findChild<QWidget*>(QStringLiteral("pichex"));
    auto* edit = hex == nullptr ? nullptr : hex->findChild<QCheckBox*>(QStringLiteral("chkedit"));
    if (area == nullptr || edit == nullptr) {
        bs.SkipWithError("no Hex View to type in");
        return;
    }
    edit->setChecked(true);
    const char keys[] = "0123456789abcdef";
    int k = 0;
    for (auto _ : bs) {
        const Clock::time_point start = Clock::now();
        QTest::keyClick(area, keys[k++ % 16]);
        QCoreApplication::processEvents();
        bs.SetIterationTime(Seconds(start, Clock::now()));
    }
    edit->setChecked(false);
    bs.counters["history_MiB"] = static_cast<double>(s.History.Memory()) / (1 << 20);
    bs.counters["limit_ms"] = 20;
}

// One value written to the settings store, which writes its file through at
// once; a completed dialog writes three or four after the pointer is back.
void BM_SettingsWriteAlone(benchmark::State& bs) {
    SettingsStore& settings = desktop->context().settings;
    const std::string value = kLastText.toStdString();
    for (auto _ : bs) {
        const Clock::time_point start = Clock::now();
        settings.Write(keys::LoadLast, value);
        bs.SetIterationTime(Seconds(start, Clock::now()));
    }
}

// --- SUM ------------------------------------------------------------------

void BM_SumCore(benchmark::State& bs) {
    if (!Prepare(bs, false)) {
        return;
    }
    const BufferArea& image = desktop->state().Buffer;
    for (auto _ : bs) {
        const Clock::time_point start = Clock::now();
        SumValues sums = ComputeSums(image, kFirst, kLast);
        benchmark::DoNotOptimize(sums);
        bs.SetIterationTime(Seconds(start, Clock::now()));
    }
    bs.SetBytesProcessed(bs.iterations() * image.Size);
}

void BM_SumDialog(benchmark::State& bs) {
    if (!Prepare(bs, bs.range(0) != 0)) {
        return;
    }
    const BufferArea& image = desktop->state().Buffer;
    const SumValues expected = ComputeSums(image, kFirst, kLast);
    const QString expected8 = QString::fromStdString(SumText8(expected.Sum8_8));
    ClickTimes times;
    std::string why;
    for (auto _ : bs) {
        ui::FrmSum dialog(desktop->context(), &desktop->window());
        auto* firstField = Child<QLineEdit>(dialog, "Text6");
        auto* lastField = Child<QLineEdit>(dialog, "Text7");
        auto* result = Child<QLineEdit>(dialog, "Text1");
        auto* calculate = Child<QPushButton>(dialog, "Command1");
        if (!Opened(dialog) || firstField == nullptr || lastField == nullptr || result == nullptr ||
            calculate == nullptr) {
            bs.SkipWithError("the SUM dialog cannot be driven");
            break;
        }
        Desktop::retype(firstField, kFirstText);
        Desktop::retype(lastField, kLastText);
        if (!times.click(calculate, why)) {
            bs.SkipWithError(why.c_str());
            break;
        }
        bs.SetIterationTime(times.busy);
        if (result->text() != expected8 || !desktop->messages().texts.isEmpty()) {
            bs.SkipWithError("the SUM dialog showed another result");
            break;
        }
    }
    times.report(bs, image.Size);
}

// The offscreen platform warns of every window raised or resized, which it
// cannot do: those lines would bury the results.
QtMessageHandler qtMessages = nullptr;

void DropPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!text.startsWith(QLatin1String("This plugin does not support"))) {
        qtMessages(type, context, text);
    }
}

double Fastest(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

void Register() {
    // Each load of a large file costs as much again untimed (the image made
    // blank), so the loads get what settles their figure, no more: the
    // scattered file's load is short, and a fixed count keeps its run short.
    struct Case {
        const char* name;
        void (*run)(benchmark::State&);
        bool views;
        double minSeconds; // 0: iterations below
        int iterations = 0;
    };
    std::vector<Case> cases{
        {"BM_LoadBinCore", BM_LoadBinCore, false, 3},
        {"BM_LoadBinDialog", BM_LoadBinDialog, true, 3},
        {"BM_LoadScatteredHexCore", BM_LoadScatteredHexCore, false, 0, 30},
        {"BM_LoadScatteredHexDialog", BM_LoadScatteredHexDialog, true, 0, 30},
    };
    if (!LargeHexFile().empty()) {
        cases.push_back({"BM_LoadHexCore", BM_LoadHexCore, false, 5});
        cases.push_back({"BM_LoadHexDialog", BM_LoadHexDialog, true, 5});
    }
    cases.insert(cases.end(), {{"BM_StoreCore", BM_StoreCore, false, 2},
                               {"BM_StoreDialog", BM_StoreDialog, true, 2},
                               {"BM_SumCore", BM_SumCore, false, 2},
                               {"BM_SumDialog", BM_SumDialog, true, 2},
                               {"BM_BusyStateAlone", BM_BusyStateAlone, true, 1},
                               {"BM_MapZoomRepaint", BM_MapZoomRepaint, false, 0.5},
                               {"BM_TypingLargestImage", BM_TypingLargestImage, false, 1},
                               {"BM_SettingsWriteAlone", BM_SettingsWriteAlone, false, 1}});
    for (const Case& c : cases) {
        auto* b = benchmark::RegisterBenchmark(c.name, c.run);
        // On a machine shared with other work the fastest repetition shows
        // what the program does, the median what it did.
        b->UseManualTime()->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
        if (c.minSeconds > 0) {
            b->MinTime(c.minSeconds);
        } else {
            b->Iterations(c.iterations);
        }
        if (c.run == BM_BusyStateAlone) {
            b->ArgNames({"views", "scattered"})->ArgsProduct({{0, 1}, {0, 1}});
        } else if (c.run == BM_MapZoomRepaint) {
            b->ArgName("zoom")->DenseRange(0, 3);
        } else if (c.views) {
            b->ArgName("views")->Arg(0)->Arg(1);
        }
    }
}

} // namespace
} // namespace quillon::bench

int main(int argc, char* argv[]) {
    using namespace quillon::bench;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Before any QSettings exists: the run reads and writes a settings file
    // of its own, never the user's.
    const QString settingsDir = QString::fromStdString(ScratchDir() + "/settings");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir);

    qtMessages = qInstallMessageHandler(DropPlatformNotes);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    Register();
    {
        // Gone before the application object.
        Desktop shown;
        desktop = &shown;
        benchmark::RunSpecifiedBenchmarks();
        desktop = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
