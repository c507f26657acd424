#pragma once

#include <string>
#include <string_view>

namespace quillon {

inline constexpr std::string_view kApplication = "Norvik";

struct SettingKey {
    std::string_view section;
    std::string_view key;
};

// Every key the dialogs read or write; the View windows have theirs below.
namespace keys {
// Named as the store names them.
// NOLINTBEGIN(readability-identifier-naming)
inline constexpr SettingKey BufFirst{"Address", "BufFirst"};
inline constexpr SettingKey BufLast{"Address", "BufLast"};
inline constexpr SettingKey LoadFirst{"Address", "LoadFirst"};
inline constexpr SettingKey LoadLast{"Address", "LoadLast"};
inline constexpr SettingKey SaveFirst{"Address", "SaveFirst"};
inline constexpr SettingKey SaveLast{"Address", "SaveLast"};
inline constexpr SettingKey RecordLength{"Address", "RecordLength"};
inline constexpr SettingKey SUMfaddr{"Address", "SUMfaddr"};
inline constexpr SettingKey SUMladdr{"Address", "SUMladdr"};
inline constexpr SettingKey storefaddr{"Address", "storefaddr"};
inline constexpr SettingKey storeladdr{"Address", "storeladdr"};
inline constexpr SettingKey storedata{"Address", "storedata"};
inline constexpr SettingKey LoadDrive{"FilePath", "LoadDrive"};
inline constexpr SettingKey LoadDir{"FilePath", "LoadDir"};
inline constexpr SettingKey SaveDrive{"FilePath", "SaveDrive"};
inline constexpr SettingKey SaveDir{"FilePath", "SaveDir"};
inline constexpr SettingKey FileType{"Format", "FileType"};
inline constexpr SettingKey ObjectFileFormat{"Format", "ObjectFileFormat"};
inline constexpr SettingKey YSMFileFormat{"Format", "YSMFileFormat"};
// NOLINTEND(readability-identifier-naming)

inline constexpr SettingKey kAll[] = {
    BufFirst,  BufLast,  LoadFirst,  LoadLast,         SaveFirst,     SaveLast,  RecordLength,
    SUMfaddr,  SUMladdr, storefaddr, storeladdr,       storedata,     LoadDrive, LoadDir,
    SaveDrive, SaveDir,  FileType,   ObjectFileFormat, YSMFileFormat,
};

// The View windows' keys, apart from the dialogs' ones above: where each
// window was, and the last fields of Fill Gaps.
// NOLINTBEGIN(readability-identifier-naming)
inline constexpr SettingKey MapGeometry{"View", "MapGeometry"};
inline constexpr SettingKey HexGeometry{"View", "HexGeometry"};
inline constexpr SettingKey gapfaddr{"View", "gapfaddr"};
inline constexpr SettingKey gapladdr{"View", "gapladdr"};
inline constexpr SettingKey gapdata{"View", "gapdata"};
// The Hex View's inspector shown ("1") or hidden ("0"), and Find's choices.
inline constexpr SettingKey HexInspector{"View", "HexInspector"};
inline constexpr SettingKey HexFindType{"View", "HexFindType"};
inline constexpr SettingKey HexFindCase{"View", "HexFindCase"};
inline constexpr SettingKey HexFindWritten{"View", "HexFindWritten"};
// How the Memory Map shares its height between its two tables.
inline constexpr SettingKey MapSplitter{"View", "MapSplitter"};
// NOLINTEND(readability-identifier-naming)

inline constexpr SettingKey kView[] = {MapGeometry,    HexGeometry,  gapfaddr,    gapladdr,
                                       gapdata,        HexInspector, HexFindType, HexFindCase,
                                       HexFindWritten, MapSplitter};

// The undo history's limit, in MiB (512 when absent or not a number above 0).
// NOLINTBEGIN(readability-identifier-naming)
inline constexpr SettingKey UndoLimitMiB{"Edit", "UndoLimitMiB"};
// NOLINTEND(readability-identifier-naming)

// The Checksum dialog's fields, under a section of their own.
// NOLINTBEGIN(readability-identifier-naming)
inline constexpr SettingKey ChecksumFirst{"Checksum", "First"};
inline constexpr SettingKey ChecksumLast{"Checksum", "Last"};
inline constexpr SettingKey ChecksumName{"Checksum", "Algorithm"};
inline constexpr SettingKey ChecksumWidth{"Checksum", "Width"};
inline constexpr SettingKey ChecksumPoly{"Checksum", "Poly"};
inline constexpr SettingKey ChecksumInit{"Checksum", "Init"};
inline constexpr SettingKey ChecksumRefIn{"Checksum", "RefIn"};
inline constexpr SettingKey ChecksumRefOut{"Checksum", "RefOut"};
inline constexpr SettingKey ChecksumXorOut{"Checksum", "XorOut"};
inline constexpr SettingKey ChecksumStoreAddress{"Checksum", "StoreAddress"};
inline constexpr SettingKey ChecksumEndian{"Checksum", "Endian"};
// NOLINTEND(readability-identifier-naming)

inline constexpr SettingKey kChecksum[] = {
    ChecksumFirst,  ChecksumLast,         ChecksumName,   ChecksumWidth,
    ChecksumPoly,   ChecksumInit,         ChecksumRefIn,  ChecksumRefOut,
    ChecksumXorOut, ChecksumStoreAddress, ChecksumEndian,
};

// The Patch window's fields and choices, under a section of their own.
// NOLINTBEGIN(readability-identifier-naming)
inline constexpr SettingKey PatchAddress{"Patch", "Address"};
inline constexpr SettingKey PatchKind{"Patch", "Kind"};
inline constexpr SettingKey PatchValue{"Patch", "Value"};
inline constexpr SettingKey PatchWidth{"Patch", "Width"};
inline constexpr SettingKey PatchEndian{"Patch", "Endian"};
inline constexpr SettingKey PatchNul{"Patch", "Nul"};
inline constexpr SettingKey PatchFirst{"Patch", "First"};
inline constexpr SettingKey PatchLast{"Patch", "Last"};
// NOLINTEND(readability-identifier-naming)

inline constexpr SettingKey kPatch[] = {
    PatchAddress, PatchKind, PatchValue, PatchWidth, PatchEndian, PatchNul, PatchFirst, PatchLast,
};

// The Export dialog's file and choices, under a section of their own. The
// range is not kept: it starts as the written span each time.
// NOLINTBEGIN(readability-identifier-naming)
inline constexpr SettingKey ExportFile{"Export", "File"};
inline constexpr SettingKey ExportFormat{"Export", "Format"};
inline constexpr SettingKey ExportWrittenOnly{"Export", "WrittenOnly"};
inline constexpr SettingKey ExportRecordLength{"Export", "RecordLength"};
inline constexpr SettingKey ExportHexAddressing{"Export", "HexAddressing"};
inline constexpr SettingKey ExportSRecordType{"Export", "SRecordType"};
inline constexpr SettingKey ExportHeader{"Export", "Header"};
inline constexpr SettingKey ExportCount{"Export", "Count"};
inline constexpr SettingKey ExportStartOn{"Export", "StartOn"};
inline constexpr SettingKey ExportStart{"Export", "Start"};
inline constexpr SettingKey ExportLineEnd{"Export", "LineEnd"};
inline constexpr SettingKey ExportToOn{"Export", "ToOn"};
inline constexpr SettingKey ExportTo{"Export", "To"};
inline constexpr SettingKey ExportLanes{"Export", "Lanes"};
inline constexpr SettingKey ExportLaneWidth{"Export", "LaneWidth"};
inline constexpr SettingKey ExportSwap{"Export", "Swap"};
inline constexpr SettingKey ExportVerify{"Export", "Verify"};
inline constexpr SettingKey ExportFamily{"Export", "Family"};
inline constexpr SettingKey ExportVid{"Export", "Vid"};
inline constexpr SettingKey ExportPid{"Export", "Pid"};
inline constexpr SettingKey ExportBcd{"Export", "Bcd"};
inline constexpr SettingKey ExportAlt{"Export", "Alt"};
inline constexpr SettingKey ExportTargetName{"Export", "TargetName"};
inline constexpr SettingKey ExportSymbol{"Export", "Symbol"};
// NOLINTEND(readability-identifier-naming)

inline constexpr SettingKey kExport[] = {
    ExportFile,        ExportFormat, ExportWrittenOnly, ExportRecordLength, ExportHexAddressing,
    ExportSRecordType, ExportHeader, ExportCount,       ExportStartOn,      ExportStart,
    ExportLineEnd,     ExportToOn,   ExportTo,          ExportLanes,        ExportLaneWidth,
    ExportSwap,        ExportVerify, ExportFamily,      ExportVid,          ExportPid,
    ExportBcd,         ExportAlt,    ExportTargetName,  ExportSymbol,
};

// The Compare window's and the Load ELF dialog's fields, a section each (Load
// ELF's now read once, by Load As, which replaced it).
// NOLINTBEGIN(readability-identifier-naming)
inline constexpr SettingKey CompareFile{"Compare", "File"};
inline constexpr SettingKey CompareFirst{"Compare", "First"};
inline constexpr SettingKey CompareLast{"Compare", "Last"};
inline constexpr SettingKey CompareOffsetOn{"Compare", "OffsetOn"};
inline constexpr SettingKey CompareOffset{"Compare", "Offset"};
inline constexpr SettingKey CompareElf{"Compare", "Elf"};
inline constexpr SettingKey LoadElfFile{"LoadElf", "File"};
inline constexpr SettingKey LoadElfFirst{"LoadElf", "First"};
inline constexpr SettingKey LoadElfLast{"LoadElf", "Last"};
inline constexpr SettingKey LoadElfOffsetOn{"LoadElf", "OffsetOn"};
inline constexpr SettingKey LoadElfOffset{"LoadElf", "Offset"};
// The Compare window's format (empty: by name and content), which takes
// over CompareElf; the Load As window's fields, which take over LoadElf's.
inline constexpr SettingKey CompareFormat{"Compare", "Format"};
inline constexpr SettingKey CompareFamily{"Compare", "Family"};
inline constexpr SettingKey CompareAlt{"Compare", "Alt"};
inline constexpr SettingKey LoadAsFile{"LoadAs", "File"};
inline constexpr SettingKey LoadAsFirst{"LoadAs", "First"};
inline constexpr SettingKey LoadAsLast{"LoadAs", "Last"};
inline constexpr SettingKey LoadAsOffsetOn{"LoadAs", "OffsetOn"};
inline constexpr SettingKey LoadAsOffset{"LoadAs", "Offset"};
inline constexpr SettingKey LoadAsFormat{"LoadAs", "Format"};
inline constexpr SettingKey LoadAsFamily{"LoadAs", "Family"};
inline constexpr SettingKey LoadAsAlt{"LoadAs", "Alt"};
// NOLINTEND(readability-identifier-naming)

// The first and last address of each newer window's range: a new image
// range replaces them, as it replaces the dialogs' own ranges.
struct RangeKeys {
    SettingKey first;
    SettingKey last;
};
inline constexpr RangeKeys kFollowImageRange[] = {
    {ChecksumFirst, ChecksumLast}, {gapfaddr, gapladdr},      {CompareFirst, CompareLast},
    {LoadElfFirst, LoadElfLast},   {LoadAsFirst, LoadAsLast},
};
// Tools -> Watch Files, on or off.
// NOLINTNEXTLINE(readability-identifier-naming)
inline constexpr SettingKey WatchFiles{"Tools", "WatchFiles"};
} // namespace keys

// A per-user store of texts by (application, section, key). Values are kept
// exactly as written; an absent key reads as the empty text. Never fails.
class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    virtual std::string ReadSetting(std::string_view application, std::string_view section,
                                    std::string_view key) = 0;
    virtual void WriteSetting(std::string_view application, std::string_view section,
                              std::string_view key, std::string_view value) = 0;

    std::string Read(SettingKey k) { return ReadSetting(kApplication, k.section, k.key); }
    void Write(SettingKey k, std::string_view value) {
        WriteSetting(kApplication, k.section, k.key, value);
    }
};

} // namespace quillon
